#pragma once
// Who stores the library and profile paths when a part other than the settings dialog has
// changed them in gSettings: the main window installs the dialog's StorePathSettings, so the
// Paths page shows the new value and the dialog's next store (at the latest at exit) does not
// write an old field back over it. User-interface thread only.
#include <functional>
#include <utility>

class tsPathSettingsStore
{
public:
    using Store = std::function<void()>;

    /// An empty store uninstalls.
    static void Install(Store store) { Installed() = std::move(store); }
    static bool IsInstalled() { return static_cast<bool>(Installed()); }
    /// Runs the installed store; false when none is installed.
    static bool Run()
    {
        // A copy: the store may install another one while it runs.
        const Store store = Installed();
        if (!store)
        {
            return false;
        }
        store();
        return true;
    }

private:
    static Store& Installed()
    {
        static Store store;
        return store;
    }
};
