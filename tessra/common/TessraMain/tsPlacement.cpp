/*
 * Turns a running count per kind into a grid position; the counts only rise until Reset, so a
 * place is not handed out twice within a block.
 */
#include "TessraMain/tsPlacement.h"

namespace
{
tsPlanPosition InBlock(int& counter, int baseX, int baseY)
{
    const int n = counter++;
    // The tenth object ends a row: n = 23 for fixtures gives (-350, -150).
    return {static_cast<float>(baseX + (n % 10) * 50), static_cast<float>(baseY + (n / 10) * 50)};
}
} // namespace

tsPlanPosition tsPlacement::Next(Kind kind)
{
    switch (kind)
    {
    case Kind::Fixture:
        return InBlock(m_Fixtures, -500, -250);
    case Kind::Universe:
        return InBlock(m_Universes, 50, 50);
    case Kind::NetworkItem:
        return InBlock(m_NetworkItems, 50, -250);
    case Kind::Other:
        break;
    }
    return {};
}

void tsPlacement::Reset()
{
    m_Fixtures = 0;
    m_Universes = 0;
    m_NetworkItems = 0;
}
