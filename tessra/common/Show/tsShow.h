#pragma once
// One open show: its objects (the pool), its undo steps, the universe and network-item lists
// over the pool, the receive threads' universe directory, the fixtures' view of it, its file
// path and whether that file is read-only. The program-wide fixture library and tracker
// listener are referred to, not owned. Whoever works on a show is handed it; two shows in one
// process share nothing but those two.
// User-interface thread only, except the directory (see tsUniverseListDirectory).
#include <memory>

#include <wx/string.h>

#include "Show/tsShowSections.h"

class kbPool;
class kbUndoController;
class tsFixtureLibrary;
class tsFixtureShowContext;
class tsPSNController;
class tsSingleTypeList;
class tsUniverseListDirectory;

class tsShow
{
public:
    /// library and psn are not owned and outlive the show; either may be null.
    explicit tsShow(tsFixtureLibrary* library = nullptr, tsPSNController* psn = nullptr);
    /// Empties the pool as Clear does, then lets go of the lists, the pool and the undo steps.
    ~tsShow();
    tsShow(const tsShow&) = delete;
    tsShow& operator=(const tsShow&) = delete;

    kbPool& Pool() { return *m_Pool; }
    const kbPool& Pool() const { return *m_Pool; }
    kbUndoController& Undo() { return *m_Undo; }
    tsSingleTypeList& Universes() { return *m_Universes; }
    tsSingleTypeList& NetworkItems() { return *m_NetworkItems; }
    tsUniverseListDirectory& UniverseDirectory() { return *m_UniverseDirectory; }
    tsFixtureShowContext& FixtureContext() { return *m_FixtureContext; }

    tsFixtureLibrary* Library() const { return m_Library; }
    void SetLibrary(tsFixtureLibrary* library) { m_Library = library; }
    tsPSNController* Psn() const { return m_Psn; }
    void SetPsn(tsPSNController* psn) { m_Psn = psn; }

    /// The show file's path, empty for a show never saved.
    const wxString& Path() const { return m_Path; }
    void SetPath(const wxString& path) { m_Path = path; }
    bool IsReadOnly() const { return m_ReadOnly; }
    void SetReadOnly(bool readOnly) { m_ReadOnly = readOnly; }

    /// What the section readers and writers work on; parent and docking are the caller's.
    tsShowContext Context();

    /// Deletes every object: the lists let go first (a dying network item walks the universe
    /// list), then the universes (a universe reads its members when it goes), then the rest.
    void Clear();

private:
    tsFixtureLibrary* m_Library;
    tsPSNController* m_Psn;
    std::unique_ptr<kbUndoController> m_Undo;
    std::unique_ptr<kbPool> m_Pool;
    std::unique_ptr<tsSingleTypeList> m_Universes;
    std::unique_ptr<tsSingleTypeList> m_NetworkItems;
    std::unique_ptr<tsUniverseListDirectory> m_UniverseDirectory;
    std::unique_ptr<tsFixtureShowContext> m_FixtureContext;
    wxString m_Path;
    bool m_ReadOnly = false;
};
