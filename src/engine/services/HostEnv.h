// HostEnv: the calling thread's environment for host calls. It makes host
// strings and keeps the table of local references: every class reference a
// lookup hands out and every string made here stays alive (and counted) until
// deleteLocalRef. A caller that forgets to delete them fills the table, which
// is why liveLocalRefCount exists: tests check that calls leave nothing behind.
//
// Calls check the arguments against the method's signature at call time: a
// wrong count or type, a stale reference or a method of another class logs one
// line and calls nothing.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/services/HostArgs.h"

namespace engine {

/// A local reference to a host class (from HostBridge::getStaticMethodInfo).
struct HostClassRef {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

/// A local reference to a host string (from HostEnv::newStringUTF).
struct HostStringRef {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

/// A static method of a host class; not a reference (never deleted).
struct HostMethodID {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

class HostEnv {
public:
    HostEnv() = default;
    HostEnv(const HostEnv&) = delete;
    HostEnv& operator=(const HostEnv&) = delete;

    /// A new host string holding a copy of utf8 (a local reference). Null text: a null reference.
    HostStringRef newStringUTF(const char* utf8);
    /// The text of a live string reference; "" for a stale or null one.
    std::string getStringUTFChars(HostStringRef s) const;
    /// Drops a local reference. A stale or null one logs and changes nothing.
    void deleteLocalRef(HostClassRef ref);
    void deleteLocalRef(HostStringRef ref);
    /// Local references made and not yet deleted in this environment.
    size_t liveLocalRefCount() const { return refs_.size(); }

    /// Calls a static method returning void ("...)V"). Arguments: HostStringRef, int, bool.
    template <typename... Args>
    void callStaticVoidMethod(HostClassRef cls, HostMethodID mid, Args... args) {
        std::vector<Arg> list{toArg(args)...};
        invoke(cls, mid, 'V', list);
    }
    /// Calls a static method returning boolean ("...)Z"); false when nothing was called.
    template <typename... Args>
    bool callStaticBooleanMethod(HostClassRef cls, HostMethodID mid, Args... args) {
        std::vector<Arg> list{toArg(args)...};
        return invoke(cls, mid, 'Z', list);
    }

    /// Used by HostBridge: a new local reference to a class.
    HostClassRef newClassRef(const std::string& classPath);
    /// The class path of a live class reference, or "".
    std::string classPathOf(HostClassRef ref) const;

private:
    /// One argument as the caller passed it, before conversion.
    struct Arg {
        enum class Kind { String, Int, Bool } kind;
        uint64_t stringId = 0;
        int32_t intValue = 0;
        bool boolValue = false;
    };
    static Arg toArg(HostStringRef s) { return {Arg::Kind::String, s.id, 0, false}; }
    static Arg toArg(int32_t v) { return {Arg::Kind::Int, 0, v, false}; }
    static Arg toArg(bool v) { return {Arg::Kind::Bool, 0, 0, v}; }
    // Anything else (C strings, pointers, wider integers) must not slip through as a bool.
    template <typename T>
    static Arg toArg(T) = delete;

    bool invoke(HostClassRef cls, HostMethodID mid, char returnType, const std::vector<Arg>& args);

    struct LocalRef {
        bool isClass = false;
        std::string text;  // class path or string contents
    };
    std::map<uint64_t, LocalRef> refs_;
    uint64_t nextId_ = 1;
};

}  // namespace engine
