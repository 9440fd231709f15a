/*
 * Looks up the browser control's maker function in a shared library and calls it for each control
 * asked for. Make loads the library on its first call and keeps the outcome, success or failure,
 * in one process-wide state. SetPathForTesting resets that state, so the next Make tries again.
 */
#include "Canvas/tsBrowserModule.h"

#include <dlfcn.h>

#include "Object/kbObject.h"
#include "platform/ResourceLocator.h"

namespace
{
struct ModuleState
{
    std::string path; // empty: beside the executable
    bool tried = false;
    tsMakeBrowserControlFn make = nullptr;
};

ModuleState& State()
{
    static ModuleState state;
    return state;
}

tsMakeBrowserControlFn LoadMaker(const std::string& path)
{
    // Never closed: the browser engine keeps threads and callbacks into the module.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        // The loader's message names the file and what is wrong with it.
        const char* why = dlerror();
        DebugPrint("Web page tab without a browser control: " +
                   (why != nullptr ? wxString(why) : "cannot load " + wxString(path)) + "\n");
        return nullptr;
    }
    void* symbol = dlsym(handle, tsBrowserMakerSymbol);
    if (symbol == nullptr)
    {
        DebugPrint("Web page tab without a browser control: " + wxString(path) + " has no " +
                   tsBrowserMakerSymbol + "\n");
        return nullptr;
    }
    return reinterpret_cast<tsMakeBrowserControlFn>(symbol);
}
} // namespace

std::unique_ptr<tsBrowserControl> tsBrowserModule::Make(wxWindow* parent,
                                                        const tsBrowserEvents& events)
{
    ModuleState& state = State();
    if (!state.tried)
    {
        // Set before the load, so a failed attempt counts too: later calls return null at once
        // instead of trying the file and logging again.
        state.tried = true;
        state.make = LoadMaker(state.path.empty()
                                   ? platform::ExecutableDir() + "/" + tsBrowserModuleName
                                   : state.path);
    }
    if (state.make == nullptr)
    {
        return nullptr;
    }
    return std::unique_ptr<tsBrowserControl>(state.make(parent, &events));
}

void tsBrowserModule::SetPathForTesting(const std::string& path)
{
    ModuleState& state = State();
    state.path = path;
    // Without this reset, Make would go on using the function found under the former path.
    state.tried = false;
    state.make = nullptr;
}
