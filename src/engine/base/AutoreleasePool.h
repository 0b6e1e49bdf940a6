// AutoreleasePool: references handed over by autorelease(), dropped once a frame.
#pragma once
#include <cstddef>
#include <vector>

namespace engine {

class Ref;

class AutoreleasePool {
public:
    /// The pool the director drains at the end of every frame.
    static AutoreleasePool& current();

    void add(Ref* object);
    /// Releases every object added so far (objects added while draining wait for the next drain).
    void drain();
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

}  // namespace engine
