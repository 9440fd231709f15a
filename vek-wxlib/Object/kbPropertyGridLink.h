#pragma once
// What an object asks of the property grid that shows it while it is selected. The property
// grid implements it, so that objects need no window headers.
class kbObjectWithProperties;

class kbPropertyGridLink
{
public:
    virtual ~kbPropertyGridLink() = default;
    virtual void AddObject(kbObjectWithProperties* object) = 0;
    /// True when the object was shown.
    virtual bool RemoveObject(kbObjectWithProperties* object, bool unregister) = 0;
};
