#pragma once
// Empties the document's pool when a show is closed or replaced: universes first, then
// network items, then everything else, each kind in one pool update, so nothing is left
// pointing at an object already deleted.
class kbPool;

class tsShowClear
{
public:
    static void DeleteObjects(kbPool& pool);
};
