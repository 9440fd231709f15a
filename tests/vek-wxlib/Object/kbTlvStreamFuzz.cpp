// Feeds arbitrary bytes to the TLV reader, through the object walk and the stream operations.
#include <cstddef>
#include <cstdint>
#include <span>

#include "AllKindsObject.h"
#include "Object/kbTlvStream.h"
#include "support/WxTest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testing_support::EnsureWxBase();
    const std::span<const std::uint8_t> bytes(data, size);

    objtest::AllKinds object;
    kbTlvStream reader = kbTlvStream::Reader(bytes);
    object.ReadTlv(reader);
    kbTlvStream again = kbTlvStream::Reader(bytes);
    kbPropertyList differ;
    object.CompareTlv(again, differ);

    kbTlvStream walk = kbTlvStream::Reader(bytes);
    for (int i = 0; i < 64 && walk.NextItem(); ++i)
    {
        (void)walk.ItemNumber();
        kbTlvStream inner = kbTlvStream::Reader(walk.ItemData());
        while (inner.NextItem())
        {
            (void)inner.ItemData();
        }
    }
    kbTlvStream find = kbTlvStream::Reader(bytes);
    find.FindItem(3, false);
    find.FindItem(1, false);
    kbTlvStream block = kbTlvStream::OpenNested(find, 2);
    block.NextItem();
    (void)find.ReadNumber(4);

    // Write back what was read: the writer must stay inside its buffer.
    std::vector<std::uint8_t> out(size % 1300, 0);
    kbTlvStream writer = kbTlvStream::Writer(out);
    object.WriteTlv(writer, kbTlvMode::AllValues);
    return 0;
}
