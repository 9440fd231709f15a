#include "TessraMain/tsPlacement.h"

namespace
{
tsPlanPosition InBlock(int& counter, int baseX, int baseY)
{
    const int n = counter++;
    return {static_cast<float>(baseX + (n % 10) * 50), static_cast<float>(baseY + (n / 10) * 50)};
}
} // namespace

tsPlanPosition tsPlacement::Next(Kind kind)
{
    switch (kind)
    {
    case Kind::Fixture:
        return InBlock(m_fixtures, -500, -250);
    case Kind::Universe:
        return InBlock(m_universes, 50, 50);
    case Kind::NetworkItem:
        return InBlock(m_networkItems, 50, -250);
    case Kind::Other:
        break;
    }
    return {};
}

void tsPlacement::Reset()
{
    m_fixtures = 0;
    m_universes = 0;
    m_networkItems = 0;
}
