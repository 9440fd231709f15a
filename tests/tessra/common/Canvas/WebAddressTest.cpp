// The web page tab's address rules: what a typed address becomes, which addresses are shown
// at all, and what a failed load is tried again as.
#include <optional>

#include <gtest/gtest.h>

#include "Canvas/tsWebAddress.h"
#include "support/WxTest.h"

namespace web_address_test
{
TEST(WebAddress, TypedAddressesGetThePlainSchemeUnlessTheyBeginWithHttp)
{
    testing_support::EnsureWxBase();
    struct Case
    {
        const char* typed;
        const char* loaded;
    } const cases[] = {
        {"example.org", "http://example.org"},
        {"198.18.0.2:8000/index.html", "http://198.18.0.2:8000/index.html"},
        {"HTTP://x", "http://HTTP://x"}, // capitals are not "http"
        {"https://x", "https://x"},
        {"http://x/", "http://x/"},
        {"httpbin.org", "httpbin.org"}, // begins with the four letters: left alone
        {"", "http://"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(tsWebAddress::WithScheme(c.typed), c.loaded) << c.typed;
    }
}

TEST(WebAddress, OnlyWebPagesAndTheBlankPageAreShown)
{
    testing_support::EnsureWxBase();
    struct Case
    {
        const char* address;
        bool shown;
    } const cases[] = {
        {"http://198.18.0.2/", true},
        {"https://device.local/setup", true},
        {"HTTPS://DEVICE/", true},
        {"about:blank", true},
        {"", false},
        {"http://", false},
        {"example.org", false}, // no scheme: waits for Load, which adds one
        {"file:///etc/passwd", false},
        {"FILE:///home/user/show.tsx", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<b>x</b>", false},
        {"about:config", false},
        {"ftp://host/file", false},
        {"httpbin.org", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(tsWebAddress::MayLoad(c.address), c.shown) << c.address;
    }
}

TEST(WebAddress, AFailedPlainAddressIsRetriedOnceOverTheSecureScheme)
{
    testing_support::EnsureWxBase();
    struct Case
    {
        const char* failed;
        std::optional<const char*> retry;
    } const cases[] = {
        {"http://h/p/", "https://h/p"},
        {"http://198.18.0.9", "https://198.18.0.9"},
        {"http://h//", "https://h/"}, // one "/" only
        {"https://h/p/", std::nullopt},
        // Local file names are never made into host names to visit.
        {"file:///a/b.html", std::nullopt},
        {"about:blank", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
    {
        const std::optional<wxString> retry = tsWebAddress::RetryAddress(c.failed);
        ASSERT_EQ(retry.has_value(), c.retry.has_value()) << c.failed;
        if (retry)
        {
            EXPECT_EQ(*retry, *c.retry) << c.failed;
            EXPECT_FALSE(tsWebAddress::RetryAddress(*retry)) << "a retry is not retried";
        }
    }
}
} // namespace web_address_test
