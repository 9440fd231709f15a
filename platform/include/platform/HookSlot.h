#pragma once
// The list of the program's hook slots: every std::function slot and service pointer through
// which a lower area reaches what the main window installs at start-up. A slot registers
// itself here with its name and a probe that tells whether it is filled, so the wiring test
// walks every slot that exists and a new one that start-up forgets fails that test.
//
// A process-wide slot registers at static initialisation, beside its storage:
//     const platform::HookSlot kPickerSlot("tsFixture::Picker", [] { return bool(Picker()); });
// a slot of one window is a member of that window, registered while the window lives.
// A slot with a working default (a test seam, standard output) registers nothing.
#include <functional>
#include <string>
#include <vector>

namespace platform
{
class HookSlot
{
public:
    enum class Lifetime
    {
        /// Filled by the main window's construction and emptied by its destruction: it
        /// reaches objects of that window.
        Window,
        /// Filled at start-up and allowed to stay after the window has gone.
        Process,
    };
    struct State
    {
        std::string name;
        bool set = false;
        Lifetime lifetime = Lifetime::Window;
    };

    /// The probe runs on the user-interface thread when the list is read.
    HookSlot(std::string name, std::function<bool()> isSet, Lifetime lifetime = Lifetime::Window);
    ~HookSlot();
    HookSlot(const HookSlot&) = delete;
    HookSlot& operator=(const HookSlot&) = delete;

    /// Every slot registered now, probed, in name order (one name may occur once per window).
    static std::vector<State> All();

private:
    std::string m_Name;
    std::function<bool()> m_IsSet;
    Lifetime m_Lifetime;
};
} // namespace platform
