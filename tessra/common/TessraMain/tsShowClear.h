#pragma once
// Empties the document's pool when a show is closed or replaced: universes first, then
// network items, then everything else, each kind in one pool update, so nothing is left
// pointing at an object already deleted.
class kbPool;

class tsShowClear
{
public:
    enum class Ending
    {
        /// The program goes on (File > New, Open): every object is deleted.
        Show,
        /// The program ends right after: objects whose teardown frees only memory (the
        /// fixtures) leave the pool undeleted and the operating system takes their memory
        /// back; every other object is deleted as for Show. Builds with a leak check delete
        /// them all.
        Program,
    };
    static void DeleteObjects(kbPool& pool, Ending ending = Ending::Show);
};
