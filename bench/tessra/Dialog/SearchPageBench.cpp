// The fixture wizard's search page rebuilding its list over a 10,000-entry fixture index,
// unfiltered and for a search that keeps about a tenth of the entries, against filling the
// same kind of list control with the same rows directly.
// Target: UpdateList within 3x of the direct fill for the same rows.
// Needs a display (run under Xvfb, as the window tests are); skips without one.
#include <cstdlib>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/srchctrl.h>

#include "BenchGui.h"
#include "Dialog/tsWizardPageSearchFixture.h"
#include "Wizard/kbWizard.h"

namespace
{
constexpr int kEntries = 10000;

wxArrayString Entries()
{
    wxArrayString entries;
    for (int i = 0; i < kEntries; ++i)
    {
        entries.Add(wxString::Format("Maker %d~~~Fixture %d~~~Mode %d~~~(%d)", i / 25, i, i % 4,
                                     8 + i % 40));
    }
    return entries;
}

// A wizard holding only the search page.
class SearchOnlyWizard : public kbWizard
{
public:
    explicit SearchOnlyWizard(const wxArrayString& entries)
        : kbWizard(nullptr, "bench"), m_Entries(entries)
    {
    }
    kbWizardPage* CreateWizardPage(int pageId, kbWizardPage* previous) override
    {
        return pageId == 6001 ? new tsWizardPageSearchFixture(this, 0, previous, &m_Answer, "",
                                                              m_Entries, "")
                              : nullptr;
    }
    wxString m_Answer;
    wxArrayString m_Entries;
};

const char* SearchFor(int which)
{
    return which == 0 ? "" : "fixture 1";
}

void BM_SearchPageUpdateList(benchmark::State& state)
{
    if (!bench_support::StartGui())
    {
        state.SkipWithError("no display");
        return;
    }
    auto* wizard = new SearchOnlyWizard(Entries());
    auto* page = static_cast<tsWizardPageSearchFixture*>(wizard->CreateWizardPage(6001, nullptr));
    page->GetSearchCtrl()->ChangeValue(SearchFor(static_cast<int>(state.range(0))));
    for (auto _ : state)
    {
        page->UpdateList();
    }
    state.counters["rows"] = page->GetListCtrl()->GetItemCount();
    wizard->Destroy();
}
BENCHMARK(BM_SearchPageUpdateList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SearchPageDirectFill(benchmark::State& state)
{
    if (!bench_support::StartGui())
    {
        state.SkipWithError("no display");
        return;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    auto* list = new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(250, 200),
                                wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL);
    list->InsertColumn(0, "Available Fixtures", wxLIST_FORMAT_LEFT, 800);
    // The same rows the page shows, made once outside the measurement.
    const wxArrayString entries = Entries();
    const wxString search = SearchFor(static_cast<int>(state.range(0)));
    wxArrayString rows;
    for (const wxString& entry : entries)
    {
        if (tsWizardPageSearchFixture::Matches(entry, search))
        {
            rows.Add(tsWizardPageSearchFixture::DisplayText(entry));
        }
    }
    for (auto _ : state)
    {
        list->Freeze();
        list->DeleteAllItems();
        for (size_t i = 0; i < rows.size(); ++i)
        {
            list->SetItemData(list->InsertItem(static_cast<long>(i), rows[i]), static_cast<long>(i));
        }
        list->Thaw();
        list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    state.counters["rows"] = list->GetItemCount();
    frame->Destroy();
}
BENCHMARK(BM_SearchPageDirectFill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace
