// finishCreate: the second half of every static create(). A class's factory
// allocates without throwing and hands the object here:
//
//   MyLayer* MyLayer::create() { return engine::finishCreate(new (std::nothrow) MyLayer()); }
#pragma once

namespace engine {

/// Runs obj->init(): on success obj goes to the autorelease pool and is returned; when
/// init() fails obj is deleted and null returned. A null obj (allocation failed) gives null.
template <typename T>
T* finishCreate(T* obj) {
    if (!obj) return nullptr;
    if (!obj->init()) {
        delete obj;
        return nullptr;
    }
    obj->autorelease();
    return obj;
}

}  // namespace engine
