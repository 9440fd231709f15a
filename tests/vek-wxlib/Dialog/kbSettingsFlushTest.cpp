#include "Dialog/kbSettingsFlush.h"

#include <wx/fileconf.h>

#include <gtest/gtest.h>

#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

// A settings store whose file cannot be written says so once, naming the file; one that can
// be written says nothing.
TEST(kbSettingsFlush, AStoreThatCannotBeWrittenIsNamedOnce)
{
    testing_support::EnsureWxBase();
    testing_support::TempDir dir;
    // A file where the store's folder should be: no rename can land there, root or not.
    ASSERT_TRUE(testing_support::WriteFileText(dir.File("blocked"), "x"));
    const wxString bad = wxString::FromUTF8(dir.File("blocked/Tessrav4.conf"));
    const wxString good = wxString::FromUTF8(dir.File("Tessrav4.conf"));
    testing_support::ScriptedMessageSink sink;
    {
        wxFileConfig store("Tessrav4", "VEK lighting", good, wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
        store.Write("LastShow", "/show.tsl");
        EXPECT_TRUE(kbFlushSettings(store, good));
    }
    EXPECT_TRUE(sink.Shown().empty());
    EXPECT_NE(std::string::npos,
              testing_support::ReadFileText(dir.File("Tessrav4.conf")).find("LastShow=/show.tsl"));
    for (int i = 0; i < 2; ++i)
    {
        wxFileConfig store("Tessrav4", "VEK lighting", bad, wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
        store.Write("LastShow", "/show.tsl");
        EXPECT_FALSE(kbFlushSettings(store, bad));
        store.DeleteAll(); // nothing left to write when it goes
    }
    ASSERT_EQ(1u, sink.Shown().size());
    EXPECT_NE(wxNOT_FOUND, sink.Shown()[0].text.Find(bad));
}
