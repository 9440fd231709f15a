// tsMainFrame: the object and information commands of the menus and the tool bar, and the hooks
// through which the tool bar and the resource tree reach them.
#include <wx/aboutdlg.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "Canvas/tsCanvas.h"
#include "Dialog/kbMessageDialog.h"
#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"
#include "TessraMain/tsCommandTable.h"
#include "TessraMain/tsLayout.h"
#include "TessraMain/tsLog.h"
#include "TessraMain/tsMainFrame.h"
#include "Settings/tsSettings.h"
#include "platform/Descriptors.h"
#include "platform/ResourceLocator.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsGroup.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "Theme/tsDrawingResources.h"
#include "ToolBar/tsToolBar.h"
#include "ToolBar/tsToolBarItem.h"

namespace
{
// The resource tree's add entries (id less 203) and the main menu's command of each; 0 for
// none. Add Draw Object (7) is no menu command: the tree runs the draw-object wizard itself.
int TreeCommandMenuId(int command)
{
    switch (command)
    {
    case 0:
        return 6050;
    case 2:
        return 6052;
    case 3:
        return 6051;
    case 4:
        return 6067;
    case 5:
        return 6055;
    case 6:
        return 6054;
    default:
        return 0;
    }
}

const wxColour kHighlightOnColour(243, 125, 33);
} // namespace

tsMainFrame* tsMainFrame::StartUp(const platform::Clock* clock, platform::ThreadList* threads)
{
    // Before any socket: large shows spread their sACN groups over hundreds of sockets, and
    // the usual soft limit of 1,024 descriptors would leave none for a save or the web remote.
    const platform::DescriptorLimit limit = platform::RaiseDescriptorLimit();
    DebugPrint(wxString::Format("File descriptor limit %llu (hard %llu)\n",
                                static_cast<unsigned long long>(limit.soft),
                                static_cast<unsigned long long>(limit.hard)));
    auto* frame = new tsMainFrame(nullptr, wxID_ANY, "Tessra v4", wxDefaultPosition, wxDefaultSize,
                                  wxDEFAULT_FRAME_STYLE | wxSUNKEN_BORDER, clock, threads);
    // Shown maximised; the first second of the main timer checks that it was granted.
    frame->Show();
    return frame;
}

void tsMainFrame::FillScreenUnlessMaximized()
{
    if (!IsShown() || IsIconized())
    {
        return;
    }
    // The toolkit reports the state it asked for, granted or not: a bare X server never grants
    // it, and the window would stay at its start size in the screen's middle. A maximised
    // window covers the work area (less its decorations).
    const int display = m_DisplayOfWindow.Get();
    const wxRect area =
        wxDisplay(display >= 0 ? static_cast<unsigned>(display) : 0u).GetClientArea();
    const wxSize size = GetSize();
    if (size.GetWidth() < area.GetWidth() * 9 / 10 || size.GetHeight() < area.GetHeight() * 9 / 10)
    {
        SetSize(area);
    }
}

void tsMainFrame::InstallCommandHooks()
{
    // The buttons of the standard tools send button events with their command's id.
    Bind(wxEVT_BUTTON, &tsMainFrame::OnHighlight, this, HighlightToolId);
    Bind(wxEVT_BUTTON, &tsMainFrame::OnCaptureScene, this, CaptureSceneId);
    Bind(wxEVT_BUTTON, &tsMainFrame::OnAddTool, this, AddToolId);
    Bind(wxEVT_BUTTON, &tsMainFrame::OnToggleRdm, this, RdmEnableToolId);
    static_cast<tsToolBar*>(m_ToolBar)->RequestLayout();
}

void tsMainFrame::RunTreeCommand(int command, const wxPoint& position)
{
    if (command == TreeAddDrawObject)
    {
        AddDrawObject(this, position, &m_Show->Pool());
        return;
    }
    const int id = TreeCommandMenuId(command);
    // As if chosen in the menu; a command that waits for its code stays disabled there.
    const tsCommand* entry = tsCommandTable::Find(id);
    if (entry != nullptr && entry->handler != nullptr)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(this);
        ProcessWindowEvent(event);
    }
}

void tsMainFrame::ReleaseCommandHooks()
{
    // The bar may outlive this call by a little; layouts must not reach it.
    tsLayout::SetToolBarAccess({});
}

void tsMainFrame::ShowHighlight(bool on)
{
    gHighlightOn = on;
    tsFixture::SetHighlightOn(on);
    auto* bar = static_cast<tsToolBar*>(m_ToolBar);
    if (tsToolBarItem* tool = bar != nullptr ? bar->FindTool(HighlightToolId) : nullptr)
    {
        tool->active = on;
        tool->faceColour = on ? kHighlightOnColour : ::GetTextColour();
        bar->RequestLayout();
        // At once: the switch is a safety matter on stage, not a once-a-second refresh.
        bar->UpdateLayoutIfNeeded();
    }
}

void tsMainFrame::OnHighlight(wxCommandEvent&)
{
    if (gHighlightOn)
    {
        tsFixture::ReleaseSelectedHighlights();
        // The RDM devices selected while it was on identify until they are told to stop.
        kbObjectWithPropertiesPool devices;
        m_Show->Pool().GetFilteredObjects(&devices, "GenericDescription==RDM Device");
        for (kbObjectWithProperties* object : devices)
        {
            auto* device = dynamic_cast<tsRdmDevice*>(object);
            if (device != nullptr && device->IsSelected())
            {
                device->Engine().SetIdentify(0, 10000);
            }
        }
        ShowHighlight(false);
        return;
    }
    auto* dialog = new kbMessageDialog(
        this, HighlightWarningId, _("Warning!"),
        _("Are you sure you want to turn on highlight?\nAll selected fixtures will highlight when "
          "hightlight is active"),
        wxYES | wxNO);
    m_Dialogs.AddDialog(dialog, true);
}

void tsMainFrame::OnRemoveSelected(wxCommandEvent&)
{
    kbObjectWithPropertiesPool selected;
    m_Show->Pool().GetSelectedObjects(&selected);
    if (selected.empty())
    {
        return;
    }
    // Receive threads write into universes and the take-over thread walks the network items:
    // none of them may be inside an object that is deleted.
    SuspendNetworkInput(true);
    for (kbObjectWithProperties* object : selected)
    {
        if (m_Show->Pool().Contains(object))
        {
            object->SetSelected(false, true);
            m_Show->Pool().Remove(object, true, true, true);
        }
    }
    SuspendNetworkInput(false);
}

void tsMainFrame::OnRecordGroup(wxCommandEvent&)
{
    tsGroup::CreateGroupFromFixtures(this);
}

void tsMainFrame::OnOpenQuillbook(wxCommandEvent&)
{
    // Only the editor beside this program: never one that the current folder or the search
    // path would offer.
    const wxString program = wxString::FromUTF8(platform::HelperProgram("Quillbook"));
    const char* argv[] = {nullptr, nullptr};
    const std::string path = program.ToStdString(wxConvUTF8);
    argv[0] = path.c_str();
    if ((!wxFileName::IsFileExecutable(program) || wxExecute(argv, wxEXEC_ASYNC) <= 0) &&
        gLog != nullptr)
    {
        gLog->AddMessage(_("Could not start Quillbook"), nullptr, false);
    }
}

wxString tsMainFrame::WebRemoteUrl(int port, const wxString& fragment)
{
    return wxString::Format("http://127.0.0.1:%d/", port) + fragment;
}

void tsMainFrame::OnOpenWebRemote(wxCommandEvent&)
{
    // The port the web remote listens on, not a fixed one.
    wxLaunchDefaultBrowser(WebRemoteUrl(gSettings.DefaultWebServerPort.Get(), wxString()),
                           wxBROWSER_NEW_WINDOW);
}

void tsMainFrame::OnOpenWebTools(wxCommandEvent&)
{
    wxLaunchDefaultBrowser(WebRemoteUrl(gSettings.DefaultWebServerPort.Get(), "#tools"),
                           wxBROWSER_NEW_WINDOW);
}

void tsMainFrame::OnAbout(wxCommandEvent&)
{
    wxAboutBox(AboutInfo(), this);
}

wxAboutDialogInfo tsMainFrame::AboutInfo()
{
    wxAboutDialogInfo info;
    info.SetName("Tessra v4");
    // The compiler pads a one-digit day with a blank ("Dec  6 2026"): one blank only.
    wxString built(__DATE__);
    built.Replace("  ", " ");
    info.SetVersion(wxString::Format("%.2f", 4.53) + " (" + built + ")");
    info.SetDescription(_("Copyright VEK lighting. All rights reserved.\n\nThe RDM Manufaturer "
                          "Specific PID library is obtained from the Open Lighting Project:\n"
                          "https://www.openlighting.org"));
    return info;
}

wxString tsMainFrame::GetShowSummary(const kbPool* pool)
{
    int universes = 0;
    int artNet = 0;
    int sacn = 0;
    int veldcast = 0;
    int items = 0;
    int makersItems = 0;
    int fixtures = 0;
    int channels = 0;
    if (pool != nullptr)
    {
        for (kbObjectWithProperties* object : pool->GetObjects())
        {
            const wxString kind = object->GetValueString("GenericDescription");
            if (kind == "Fixture")
            {
                ++fixtures;
                if (const tsMultiPatchProperty* patch = tsMultiPatchProperty::Of(object))
                {
                    channels += patch->GetTotalSize();
                }
            }
            else if (kind == "Network Item")
            {
                ++items;
                const auto* item = dynamic_cast<const tsNetworkItem*>(object);
                if (item != nullptr && item->GetItemType() != "Unknown")
                {
                    ++makersItems;
                }
            }
            else if (kind == "Universe")
            {
                ++universes;
                const auto* universe = dynamic_cast<const tsUniverse*>(object);
                const int type = universe != nullptr ? universe->GetUniverseType() : -1;
                artNet += type == 1 ? 1 : 0;
                sacn += type == 0 ? 1 : 0;
                veldcast += type == 2 ? 1 : 0;
            }
        }
    }
    wxString text;
    text << wxString::Format(_("%d Universe(s):\n"), universes)
         << wxString::Format(_(" - %d Art-Net Universe(s)\n"), artNet)
         << wxString::Format(_(" - %d sACN Universe(s)\n"), sacn)
         << wxString::Format(_(" - %d Veldcast Universe(s)\n\n"), veldcast)
         << wxString::Format(_("%d Network item(s)\n"), items)
         << wxString::Format(_(" - VEK lighting items: %d\n\n"), makersItems)
         << wxString::Format(_("%d Fixture(s)\n"), fixtures)
         << wxString::Format(_("\t(%d Parameters)"), channels);
    return text;
}

void tsMainFrame::OnGetFileInfo(wxCommandEvent&)
{
    ApplyDockArt();
    auto* dialog =
        new kbMessageDialog(this, wxID_ANY, _("Show Information"), GetShowSummary(&m_Show->Pool()),
                            wxOK, GetMessageBitmapXpm());
    m_Dialogs.AddDialog(dialog, true);
}
