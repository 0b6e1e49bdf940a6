// HostBridge: the registry of host classes and their static methods, and the
// lookup the game's host calls start with. On the desktop the stand-in host
// activity registers its methods here at start-up; the game then finds them by
// class path (slash form, "com/example/app/AppActivity"), method name and
// signature ("(Ljava/lang/String;)V"), and calls them through the HostEnv.
//
// Signatures: arguments Ljava/lang/String; (string), I (int), Z (bool);
// result V (void) or Z (bool). A lookup matches the signature exactly.
//
// A host call, step by step:
//     HostMethodInfo t;
//     if (!HostBridge::getStaticMethodInfo(t, cls, "showMoreApps", "(Ljava/lang/String;)V")) return;
//     HostStringRef s = t.env->newStringUTF(url.c_str());
//     t.env->callStaticVoidMethod(t.classID, t.methodID, s);
//     t.env->deleteLocalRef(s);
//     t.env->deleteLocalRef(t.classID);
//
// Registration and lookup are thread-safe; each thread has its own HostEnv.
// Host methods run on the calling thread, outside the registry's lock.
#pragma once
#include <functional>
#include <string>

#include "engine/services/HostArgs.h"
#include "engine/services/HostEnv.h"

namespace engine {

/// What a successful lookup hands back. classID is a local reference the caller deletes.
struct HostMethodInfo {
    HostEnv* env = nullptr;
    HostClassRef classID;
    HostMethodID methodID;
};

class HostBridge {
public:
    using VoidMethod = std::function<void(const HostArgs&)>;
    using BooleanMethod = std::function<bool(const HostArgs&)>;

    /// Registers (or replaces) a static method returning void; the signature must end in "V".
    /// False + log for a malformed or unsupported signature.
    static bool addStaticVoidMethod(const std::string& classPath, const std::string& name,
                                    const std::string& signature, VoidMethod method);
    /// Registers (or replaces) a static method returning bool; the signature must end in "Z".
    static bool addStaticBooleanMethod(const std::string& classPath, const std::string& name,
                                       const std::string& signature, BooleanMethod method);
    /// Forgets a class and its methods; method ids handed out for it stop working.
    static void removeClass(const std::string& classPath);
    static bool hasClass(const std::string& classPath);
    /// Forgets every class (tests).
    static void reset();

    /// Looks up a static method. On success fills info (env of this thread, a new local
    /// class reference, the method id) and returns true; on failure leaves no reference.
    static bool getStaticMethodInfo(HostMethodInfo& info, const char* classPath, const char* method,
                                    const char* signature);
    /// The calling thread's environment.
    static HostEnv* getEnv();

    // --- used by HostEnv ------------------------------------------------------------
    /// Runs a method by id with converted arguments. False (nothing run) when the id is
    /// unknown, belongs to another class or its signature does not match the arguments.
    static bool invoke(HostMethodID mid, const std::string& classPath, char returnType,
                       const HostArgs& args, bool& result);
};

}  // namespace engine
