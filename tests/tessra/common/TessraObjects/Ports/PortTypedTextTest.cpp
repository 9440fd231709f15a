// What each node port kind makes of a text typed into its own cell: its value text with a
// field changed sets that field, a shortcut works as ever, and a text of neither form is
// refused with a warning and leaves the port as it was.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "BasePortShow.h"
#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Ports/tsInputPortProperty.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "support/ScriptedMessageSink.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_port_typed_text_test
{
namespace
{
// Adds a message sink to the shared port fixture, so a warning becomes something a test can count
// and read.
class PortTypedText : public port_show::PortShow
{
protected:
    // Keeps its entries for the whole test, so each row compares against the count it started
    // with, not against zero.
    testing_support::ScriptedMessageSink m_Boxes;
};

// Lets a table row name a port class as plain data; Make turns it into an object.
enum class Kind
{
    Bidirectional,
    Output,
    Input,
};

struct Case
{
    const char* name;
    Kind kind;
    // Handed to Init. The row with a resend universe uses 3 and the others use 2.
    int generation;
    const char* start;  ///< shortcut the port starts from
    const char* typed;  ///< into its own cell
    const char* result; ///< its value text afterwards; null: refused, the port unchanged
};

// Builds a fresh port that the caller owns, so no row sees another's edits. The kinds are spelled
// out one by one because Init of the input port takes one argument fewer. The redundant flag
// reaches only the bidirectional kind.
std::unique_ptr<tsBasePortProperty> Make(Kind kind, int generation, bool redundant)
{
    switch (kind)
    {
    case Kind::Bidirectional:
    {
        auto port = std::make_unique<tsBidirectionalPortProperty>();
        port->Init(nullptr, "Port 1", "Port1", generation, 0, true, 0);
        // The row typed as "3 sACN Backup" runs with this on, since the test passes true for each
        // port.
        port->m_OfferRedundantBackup = redundant;
        return port;
    }
    case Kind::Output:
    {
        auto port = std::make_unique<tsOutputPortProperty>();
        port->Init(nullptr, "Output 1", "Output1", generation, 0, true, 0);
        return port;
    }
    // Serves Kind::Input. Being the default, it makes every path return a port.
    default:
    {
        auto port = std::make_unique<tsInputPortProperty>();
        port->Init(nullptr, "Input 1", "Input1", generation, 0, 0);
        return port;
    }
    }
}
} // namespace

TEST_F(PortTypedText, ValueTextsShortcutsAndRefusals)
{
    // Has to come before the rows: it names sACN universe 5, so "Stage" can be typed in place of a
    // number and is also how that universe is shown.
    tsUniverse::FindOrCreate(5, 0)->SetName("Stage");
    using K = Kind;
    // The result is the port's own wording, not an echo: "sACN 35" comes back as "35 sACN", and
    // lower-case words come back capitalised. The shortcut "o,s,s3" stands for "Output | Single |
    // 3 sACN". Among the refusals, 64000 is one past the highest sACN universe, 63999.
    const Case cases[] = {
        {"another universe by number", K::Bidirectional, 2, "o,s,s3", "Output | Single | 33 sACN",
         "Output | Single | 33 sACN"},
        {"another universe, type word first", K::Bidirectional, 2, "o,s,s3",
         "Output | Single | sACN 35", "Output | Single | 35 sACN"},
        {"a universe by its name", K::Bidirectional, 2, "o,s,s3", "Output | Single | Stage",
         "Output | Single | Stage"},
        {"another mode with its sources", K::Bidirectional, 2, "o,s,s3",
         "Output | HTP | 3 sACN | 4 sACN", "Output | HTP | 3 sACN | 4 sACN"},
        {"any case", K::Bidirectional, 2, "o,s,s3", "output | single | 4 sACN",
         "Output | Single | 4 sACN"},
        {"an input", K::Bidirectional, 2, "o,s,s3", "Input | Backup | 6 sACN",
         "Input | Backup | 6 sACN"},
        {"a Lumora area", K::Bidirectional, 2, "-", "Lumora | 7", "Lumora | 7"},
        {"disabled", K::Bidirectional, 2, "o,s,s3", "Disabled", "Disabled"},
        {"the redundant backup", K::Bidirectional, 2, "o,s,s3", "Output | Single | 3 sACN Backup",
         "Output | Single | 3 sACN Backup"},
        {"the resend universe", K::Bidirectional, 3, "o,s,s3",
         "Output | Single | 3 sACN | Resend as Stage", "Output | Single | 3 sACN | Resend as Stage"},
        {"the comma shortcut as ever", K::Bidirectional, 2, "-", "o,s,s33",
         "Output | Single | 33 sACN"},
        {"a universe that does not read", K::Bidirectional, 2, "o,s,s3",
         "Output | Single | nowhere", nullptr},
        {"a universe out of range", K::Bidirectional, 2, "o,s,s3", "Output | Single | 64000 sACN",
         nullptr},
        {"a mode of no name", K::Bidirectional, 2, "o,s,s3", "Output | Fastest | 3 sACN", nullptr},
        {"a lone word", K::Bidirectional, 2, "o,s,s3", "garbage", nullptr},
        {"a shortcut's unknown mode letter", K::Bidirectional, 2, "o,s,s3", "o,q,s4", nullptr},
        {"an area out of range", K::Bidirectional, 2, "-", "v,300", nullptr},
        {"output: another universe", K::Output, 2, "s,s3", "Single | 4 sACN", "Single | 4 sACN"},
        {"output: Out Zero", K::Output, 2, "s,s3", "Out Zero", "Out Zero"},
        {"output: what does not read", K::Output, 2, "s,s3", "Single | four", nullptr},
        {"input: another universe", K::Input, 2, "n,s3", "Normal | 9 sACN", "Normal | 9 sACN"},
        {"input: backup", K::Input, 2, "n,s3", "Backup | Stage", "Backup | Stage"},
        {"input: what does not read", K::Input, 2, "n,s3", "Sometimes | 3 sACN", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<tsBasePortProperty> port = Make(c.kind, c.generation, true);
        port->SetFromShortcut(c.start);
        // Read after the start shortcut, so a refused text is measured against the state it was
        // typed over.
        const wxString before = port->GetValueText();
        const std::size_t boxes = m_Boxes.Shown().size();
        const bool taken = port->TakeTypedText(c.typed);
        if (c.result == nullptr)
        {
            EXPECT_FALSE(taken);
            EXPECT_EQ(port->GetValueText(), before) << "refused, yet changed";
            // Fatal, because the next lines read the last box, and back() on an empty list is
            // undefined.
            ASSERT_EQ(m_Boxes.Shown().size(), boxes + 1);
            EXPECT_EQ(m_Boxes.Shown().back().caption, "Warning");
            // The warning has to quote the refused text; where in the message does not matter.
            EXPECT_NE(m_Boxes.Shown().back().text.Find(c.typed), wxNOT_FOUND);
            // The checks below compare with c.result, which is null for this row.
            continue;
        }
        EXPECT_TRUE(taken);
        EXPECT_EQ(port->GetValueText(), c.result);
        // GoogleTest evaluates the streamed text only when the check fails, which means a box was
        // added, so back() is not reached with an empty list.
        EXPECT_EQ(m_Boxes.Shown().size(), boxes) << m_Boxes.Shown().back().text;
        // and its own text typed back changes nothing
        EXPECT_TRUE(port->TakeTypedText(port->GetValueText()));
        // Compared with the table's text again, so a value text that reads back as a different
        // patch is caught.
        EXPECT_EQ(port->GetValueText(), c.result);
    }
}
} // namespace objects_port_typed_text_test
