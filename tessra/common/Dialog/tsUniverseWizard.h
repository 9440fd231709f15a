#pragma once
// The "Add Universe" wizard: how many universes and their base name (6000), their type (6002)
// and the first ID (6003, offered as the type's next free one). The template it fills is never
// added to the pool here: FillUniverse hands it to the caller. GUI thread only.
#include <cstdint>
#include <memory>

#include "Wizard/kbWizard.h"

class kbPool;
class kbStringProperty;
class tsUniverse;

class tsUniverseWizard : public kbWizard
{
public:
    static constexpr int CountPage = 6000;
    static constexpr int TypePage = 6002;
    static constexpr int IdPage = 6003;
    static constexpr int MaxCount = 65535;

    /// The pool is where the next free IDs are looked up (null: none taken).
    tsUniverseWizard(wxWindow* parent, kbPool* pool);
    ~tsUniverseWizard() override;

    kbWizardPage* CreateWizardPage(int pageId, kbWizardPage* previous) override;

    /// The largest ID of the type in the pool + 1; 0 (Art-Net) or 1 when there is none, 0 for
    /// an unknown type.
    static int GetNextFreeId(kbPool* pool, int type);
    /// The largest first ID the ID page accepts for the type, as the page counts it (Art-Net
    /// from 1): the numbers every universe of that type keeps when saved and loaded.
    static int MaxPageId(int type);
    /// Why the first ID (with the count) does not fit the type's range, the range included;
    /// empty when it fits. Finish shows it and stays on the page.
    wxString RangeProblem() const;
    /// The first universe number the pages give (Art-Net: from the hexadecimal text, or the
    /// page's count from 1 less one).
    std::int64_t FirstNumber() const;
    /// Applies type and first ID to the template and hands it over (null after the first call).
    std::unique_ptr<tsUniverse> FillUniverse();
    /// The count page starts at count and the ID page at first (a universe number as patch
    /// lists count them: Art-Net from 1) instead of the next free ID.
    void SetOffer(int count, int first);

    std::int32_t m_Type = 0;
    std::int32_t m_FirstId = 1;
    std::int32_t m_Count = 1;
    bool m_ArtNetHex = false;
    /// The first number offered (Art-Net from 1); 0: the next free ID.
    std::int32_t m_OfferedFirst = 0;

    tsUniverse* GetTemplate() const { return m_Template.get(); }
    kbStringProperty* GetFirstIdText() const { return m_FirstIdText.get(); }

private:
    kbPool* m_Pool;
    std::unique_ptr<tsUniverse> m_Template;
    std::unique_ptr<kbStringProperty> m_FirstIdText;
};
