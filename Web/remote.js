// The web remote page: lists the show's objects and sends actions through the program's XML
// resources. Plain script, no libraries, so it loads fast on a phone.
"use strict";
(function () {
  const $ = (id) => document.getElementById(id);
  let kind = "Fixture";
  let current = null; // {type, id, text}
  let testsLoaded = false;

  function status(text) { $("status").textContent = text; }

  function query(params) {
    return Object.keys(params).map((k) => k + "=" + encodeURIComponent(params[k])).join("&");
  }

  // Requests that change the show carry this header. A page of another site cannot send it
  // without asking the program first, and the program never agrees.
  const changing = { "X-Tessra-Remote": "1" };

  async function xml(path, params, headers) {
    const reply = await fetch(path + "?" + query(params), { cache: "no-store", headers: headers || {} });
    if (reply.status === 503)
    {
        throw new Error("the show is loading, try again in a moment");
    }
    if (!reply.ok) { throw new Error(reply.status === 404 ? "not available" : "error " + reply.status); }
    return new DOMParser().parseFromString(await reply.text(), "text/xml");
  }

  function items(doc, tag) { return Array.from(doc.getElementsByTagName(tag)); }

  async function loadList() {
    const list = $("objects");
    try {
      const doc = await xml("/filteredlist.xml", { filter: "GenericDescription==" + kind });
      list.textContent = "";
      for (const el of items(doc, "object")) {
        const li = document.createElement("li");
        const st = el.getAttribute("object_status");
        if (st !== null) {
          const dot = document.createElement("span");
          dot.className = "dot " + st;
          li.appendChild(dot);
        }
        li.appendChild(document.createTextNode(el.textContent));
        li.dataset.type = decodeURIComponent(el.getAttribute("object_type") || "");
        li.dataset.id = el.getAttribute("object_id") || "";
        list.appendChild(li);
      }
      filterList();
      status("");
    } catch (e) {
      list.textContent = "";
      status("Could not load the list: " + e.message);
    }
    $("empty").hidden = list.children.length > 0;
  }

  function filterList() {
    const term = $("search").value.toLowerCase();
    for (const li of $("objects").children) {
      li.hidden = term !== "" && !li.textContent.toLowerCase().includes(term);
    }
  }

  async function command(action, parameter) {
    if (!current) { return; }
    const params = { object_type: current.type, object_id: current.id, action: action || "" };
    if (parameter !== undefined) { params.parameter = parameter; }
    try {
      await xml("/command.xml", params, changing);
      status((action || "Run") + (parameter ? " " + parameter : "") + ": " + current.text);
    } catch (e) {
      status("Command failed: " + e.message);
    }
  }

  async function open(type, id, text) {
    current = { type: type, id: id, text: text };
    if (type === "Tool") { await command(""); return; }
    if (type !== "Fixture" && type !== "Group") { return; }
    $("title").textContent = text;
    $("list-view").hidden = true;
    $("detail").hidden = false;
    $("note-box").hidden = type !== "Fixture";
    // Until the fixture's note has arrived the field stays shut: text typed before it would
    // be overwritten by the answer, and saved empty.
    $("note").disabled = true;
    $("save-note").disabled = true;
    const macros = $("macros");
    macros.textContent = "";
    if (!testsLoaded) {
      try {
        const doc = await xml("/tests.xml", {});
        const select = $("tests");
        for (const el of items(doc, "test")) {
          const o = document.createElement("option");
          o.textContent = el.textContent;
          select.appendChild(o);
        }
        testsLoaded = true;
      } catch (e) { status("Could not load the tests"); }
    }
    try {
      const doc = await xml("/macros.xml", { object_type: type, object_id: id });
      for (const el of items(doc, "macro")) {
        const b = document.createElement("button");
        b.textContent = el.textContent;
        b.addEventListener("click", () => command("run_macro", el.textContent));
        macros.appendChild(b);
      }
    } catch (e) { /* a fixture without library macros has none */ }
    if (macros.children.length === 0) { macros.textContent = "No macros"; }
    if (type === "Fixture") {
      $("note").value = "";
      try {
        const doc = await xml("/note.xml", { object_type: type, object_id: id, command_type: "get" });
        const n = items(doc, "note")[0];
        if (current && current.id === id) { $("note").value = n ? n.textContent : ""; }
      } catch (e) { /* no note */ }
      if (current && current.id === id) {
        $("note").disabled = false;
        $("save-note").disabled = false;
      }
    }
  }

  function back() {
    $("detail").hidden = true;
    $("list-view").hidden = false;
    current = null;
    loadList();
  }

  $("tabs").addEventListener("click", (ev) => {
    const b = ev.target.closest("button");
    if (!b) { return; }
    for (const t of $("tabs").children) { t.classList.toggle("active", t === b); }
    kind = b.dataset.kind;
    if (!$("detail").hidden) { back(); } else { loadList(); }
  });
  $("objects").addEventListener("click", (ev) => {
    const li = ev.target.closest("li");
    if (li) { open(li.dataset.type, li.dataset.id, li.textContent); }
  });
  $("search").addEventListener("input", filterList);
  $("back").addEventListener("click", back);
  for (const b of document.querySelectorAll("#detail [data-action]")) {
    b.addEventListener("click", () => command(b.dataset.action));
  }
  $("start-test").addEventListener("click", () => command("start_test", $("tests").value));
  $("save-note").addEventListener("click", async () => {
    if (!current) { return; }
    try {
      // Writing gives no answer, so the reply is Not Found; read the note back instead.
      const reply = await fetch("/note.xml?" + query({ object_type: "Fixture", object_id: current.id,
        command_type: "set", new_note: $("note").value }), { cache: "no-store", headers: changing });
      if (reply.status === 403) { throw new Error("refused"); }
      status("Note saved: " + current.text);
    } catch (e) { status("Saving the note failed"); }
  });

  // "#Group" starts on that list; "#Fixture/12" opens that object (handy for bookmarks).
  const start = decodeURIComponent(location.hash.slice(1)).split("/");
  for (const t of $("tabs").children) {
    if (t.dataset.kind === start[0]) {
      kind = start[0];
      for (const o of $("tabs").children) { o.classList.toggle("active", o === t); }
    }
  }
  loadList().then(() => {
    if (start[1] && (kind === "Fixture" || kind === "Group")) {
      const li = Array.from($("objects").children).find((x) => x.dataset.id === start[1]);
      if (li) { open(li.dataset.type, li.dataset.id, li.textContent); }
    }
  });
})();
