#include "Canvas/tsWebAddress.h"

namespace tsWebAddress
{
wxString WithScheme(const wxString& typed)
{
    // Tests only the first four letters: "httpx" stays unchanged, and MayLoad then refuses it.
    return typed.StartsWith("http") ? typed : "http://" + typed;
}

bool MayLoad(const wxString& address)
{
    if (address == StartPage)
    {
        return true;
    }
    const wxString lower = address.Lower();
    for (const char* scheme : {"http://", "https://"})
    {
        const wxString prefix(scheme);
        // The length test refuses a bare scheme with nothing after it.
        if (lower.StartsWith(prefix) && lower.length() > prefix.length())
        {
            return true;
        }
    }
    return false;
}

std::optional<wxString> RetryAddress(const wxString& failed)
{
    wxString address = failed;
    if (address.EndsWith("/"))
    {
        address.RemoveLast();
    }
    wxString rest;
    if (address.StartsWith("http://", &rest))
    {
        return "https://" + rest;
    }
    return std::nullopt;
}
} // namespace tsWebAddress
