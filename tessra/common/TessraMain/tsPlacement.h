#pragma once
// Start positions of new objects on the plan view: fixtures, universes and network items each
// fill their own block in rows of ten, 50 units apart. User-interface thread only.
struct tsPlanPosition
{
    float x = 0.0f;
    float y = 0.0f;
};

class tsPlacement
{
public:
    enum class Kind
    {
        Fixture,
        Universe,
        NetworkItem,
        Other,
    };

    /// The next position for an object of that kind; Other gets (0, 0) and counts nothing.
    tsPlanPosition Next(Kind kind);
    /// Set back when a show is loaded.
    void Reset();

private:
    int m_Fixtures = 0;
    int m_Universes = 0;
    int m_NetworkItems = 0;
};
