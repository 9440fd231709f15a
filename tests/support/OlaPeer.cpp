#include "support/OlaPeer.h"

#include <sstream>

namespace testing_support
{
std::string OlaPeer::Script(const std::string& dir) const
{
    std::ostringstream s;
    s << "C=" << dir << "/ola; mkdir -p $C; "
      << "for p in" << (dummy ? "" : " dummy")
      << " espnet ftdidmx gpio karate kinet milinst opendmx openpixelcontrol osc "
         "pathport renard sandnet shownet spi stageprofi uartdmx usbdmx usbserial"
      << (artNet ? "" : " artnet") << (e131 ? "" : " e131")
      << "; do echo 'enabled = false' > $C/ola-$p.conf; done; ";
    if (artNet)
    {
        s << "printf 'enabled = true\\nip = 198.18.0.1\\n";
        if (!shortName.empty())
        {
            s << "short_name = " << shortName << "\\n";
        }
        if (!levels.empty())
        {
            s << "always_broadcast = true\\n";
        }
        s << "' > $C/ola-artnet.conf; ";
    }
    if (e131)
    {
        s << "printf 'enabled = true\\nip = 198.18.0.1\\n' > $C/ola-e131.conf; ";
    }
    if (dummy)
    {
        s << "printf 'enabled = true\\n";
        if (dummyMovingLights > 0)
        {
            s << "moving_light_count = " << dummyMovingLights << "\\n";
        }
        s << "' > $C/ola-dummy.conf; ";
    }
    s << "chown -R olad $C; ";
    const std::string olad = "runuser -u olad -- olad --no-register-with-dns-sd --no-http -c $C >" +
                             dir + "/olad.log 2>&1";
    if (levels.empty())
    {
        s << "exec " << olad;
        return s.str();
    }
    s << olad << " & "
      << "for i in $(seq 50); do ola_dev_info >/dev/null 2>&1 && break; sleep 0.2; done; ";
    for (int device = 1; device <= (artNet ? 1 : 0) + (e131 ? 1 : 0); ++device)
    {
        s << "ola_patch -d " << device << " -p 0 -u 1; ";
    }
    s << "while true; do ola_streaming_client -u 1 -d " << levels << "; sleep 0.2; done";
    return s.str();
}
} // namespace testing_support
