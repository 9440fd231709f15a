#pragma once
// The softpatch or Dual Custom editor of one port: the editor open at the moment and the
// maker that builds one. The dialogs sit above the document model, so the program installs
// the maker once at start-up. Owned by its port; user-interface thread.
#include <array>
#include <functional>

#include <wx/dialog.h>
#include <wx/weakref.h>

class kbProperty;
class tsSoftpatchTables;
class wxWindow;

class tsSoftpatchEditorHost
{
public:
    /// What the softpatch editor of a port works on; pointers into the port's own storage.
    struct Storage
    {
        int layout = 0; ///< 1, 2 or 3 the softpatch generation's layout, 6 Dual Custom
        tsSoftpatchTables* tables = nullptr;
        int* primaryOffset = nullptr;
        int* secondaryOffset = nullptr;
        int* flexMode = nullptr;
        int* flexNumber = nullptr;
        int* flexType = nullptr;
        int* flexChannel = nullptr;
        std::array<int, 3> number{-1, -1, -1};
        std::array<int, 3> type{-1, -1, -1};
    };
    /// Builds the editor of a storage's layout on parent (nullptr for none).
    using Maker = std::function<wxDialog*(wxWindow* parent, const Storage& storage)>;
    static void SetMaker(Maker maker);
    static bool HasMaker();

    /// The storage over a kind's output settings: layout 6 in Dual Custom mode (6), the
    /// generation's layout in Softpatch mode (7), else 0.
    template <class Settings>
    static Storage StorageOf(Settings& v, int outputMode, int generation)
    {
        Storage storage;
        if (outputMode == 6)
        {
            storage.layout = 6;
        }
        else if (outputMode == 7 && generation >= 1 && generation <= 3)
        {
            storage.layout = generation;
        }
        storage.tables = &v.tables;
        storage.primaryOffset = &v.primaryOffset;
        storage.secondaryOffset = &v.secondaryOffset;
        storage.flexMode = &v.flexMode;
        storage.flexNumber = &v.flexNumber;
        storage.flexType = &v.flexType;
        storage.flexChannel = &v.flexChannel;
        storage.number = v.number;
        storage.type = v.type;
        return storage;
    }

    /// Destroys the open editor, opens the one of the layout (none for layout 0) with the
    /// fixtures' parameter names, records one undo step of the port, shows it and tells the
    /// port's owner. False when no editor was opened.
    bool Open(kbProperty& port, wxWindow* parent, const Storage& storage);
    /// Destroys the editor, if one is open.
    void Close();
    /// The editor last opened, while it exists.
    wxDialog* Get() const { return m_Editor.get(); }

private:
    /// A weak reference: the grid's window may destroy the editor with itself first.
    wxWeakRef<wxDialog> m_Editor;
};
