#pragma once
// What the main window's object commands take from their wizards. The wizards belong to other
// areas; the program installs one runner per wizard at start-up once that wizard exists, and
// tests install scripted ones. A runner creates its wizard over the parent, runs it and answers
// its results only when it ended with OK (5100), destroying it in every case. While a runner
// is empty its command stays disabled. User-interface thread only.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <wx/string.h>

class tsFixture;
class tsNetworkItem;
class tsUniverse;
class wxWindow;

struct tsFixtureWizardResult
{
    /// The template: library fixture, mode, names and the first ID.
    std::unique_ptr<tsFixture> fixture;
    int count = 1;
    /// The start address of the patch page; empty patches later.
    wxString patch;
    /// A group of the new fixtures when not empty.
    wxString group;
};

struct tsUniverseWizardResult
{
    /// The template: type, first ID and name.
    std::unique_ptr<tsUniverse> universe;
    int count = 1;
};

/// What a caller of the universe wizard offers on its pages; none: 1 universe from the next
/// free ID.
struct tsUniverseWizardOffer
{
    int count = 1;
    /// A universe number as patch lists count them (Art-Net from 1); 0: the next free ID.
    int first = 0;
};

struct tsObjectWizards
{
    std::function<std::optional<tsFixtureWizardResult>(wxWindow* parent)> fixture;
    std::function<std::optional<tsUniverseWizardResult>(wxWindow* parent,
                                                        const tsUniverseWizardOffer& offer)>
        universe;
    /// The new items in order; none after Cancel.
    std::function<std::vector<std::unique_ptr<tsNetworkItem>>(wxWindow* parent)> networkItems;
    /// Runs the auto-group wizard; on OK it adds its groups to the pool itself.
    std::function<void(wxWindow* parent)> autoGroups;

    /// The program's runners (empty until start-up fills them).
    static tsObjectWizards& Installed();
};
