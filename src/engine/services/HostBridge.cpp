/*
 * Keeps a process-wide table of host methods and runs them by numeric id. Registration parses the
 * signature text and stores the callable under a fresh id. Lookup turns class path, name and
 * signature into that id, plus a class reference in the calling thread's environment. The call
 * itself goes through HostEnv, which converts the arguments and comes back to invoke() here for
 * the last checks. One mutex guards both maps, which have to change together, and it is released
 * before the host callable runs.
 */
#include "engine/services/HostBridge.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/base/Log.h"

namespace engine {

namespace {

enum class ArgType { String, Int, Bool };

struct Signature {
    std::vector<ArgType> args;
    char result = 'V';
};

/// Parses "(<args>)<result>" for the types the bridge carries; nothing for anything else.
std::optional<Signature> parseSignature(const std::string& text) {
    static const std::string kString = "Ljava/lang/String;";
    if (text.empty() || text[0] != '(') return std::nullopt;
    Signature sig;
    size_t i = 1;
    while (i < text.size() && text[i] != ')') {
        // compare() cuts the range at the end of the text, so a truncated class name at the tail
        // just compares unequal and ends in the refusal below.
        if (text.compare(i, kString.size(), kString) == 0) {
            sig.args.push_back(ArgType::String);
            i += kString.size();
        } else if (text[i] == 'I') {
            sig.args.push_back(ArgType::Int);
            ++i;
        } else if (text[i] == 'Z') {
            sig.args.push_back(ArgType::Bool);
            ++i;
        } else {
            return std::nullopt;
        }
    }
    // Exactly one character must follow the ')'. For "(I)V" the loop stops at i = 2, and 2 + 2
    // equals the length 4; "(I", "(I)" and "(I)VV" all fail this test.
    if (i + 2 != text.size() || text[i] != ')') return std::nullopt;
    sig.result = text[i + 1];
    if (sig.result != 'V' && sig.result != 'Z') return std::nullopt;
    return sig;
}

// Compares count first, then the held type position by position. Nothing is converted: an int
// passed where the signature says Z is a mismatch.
bool argumentsMatch(const Signature& sig, const HostArgs& args) {
    if (sig.args.size() != args.size()) return false;
    for (size_t i = 0; i < sig.args.size(); ++i) {
        const auto& v = args.values()[i];
        bool ok = (sig.args[i] == ArgType::String && std::holds_alternative<std::string>(v)) ||
                  (sig.args[i] == ArgType::Int && std::holds_alternative<int32_t>(v)) ||
                  (sig.args[i] == ArgType::Bool && std::holds_alternative<bool>(v));
        if (!ok) return false;
    }
    return true;
}

struct Method {
    uint64_t id = 0;
    std::string classPath;
    std::string name;
    std::string signatureText;
    Signature signature;
    HostBridge::VoidMethod voidMethod;
    HostBridge::BooleanMethod booleanMethod;
};

struct Registry {
    std::mutex mutex;
    // class path -> (name + signature) -> method id
    std::map<std::string, std::map<std::string, uint64_t>> classes;
    // Shared ownership lets invoke() keep a method alive while it runs, even if it is replaced or
    // its class removed meanwhile.
    std::map<uint64_t, std::shared_ptr<const Method>> methods;
    // Starts at 1 because 0 is the null HostMethodID. reset() leaves the counter alone, so an id
    // from before a reset cannot name a method registered later.
    uint64_t nextId = 1;
};

Registry& registry() {
    static Registry r;
    return r;
}

std::string methodKey(const std::string& name, const std::string& signature) { return name + '\n' + signature; }

bool addMethod(const std::string& classPath, const std::string& name, const std::string& signature,
               char result, HostBridge::VoidMethod v, HostBridge::BooleanMethod b) {
    auto sig = parseSignature(signature);
    if (classPath.empty() || name.empty() || !sig || sig->result != result || (!v && !b)) {
        log("HostBridge: cannot register %s.%s with signature \"%s\"", classPath.c_str(), name.c_str(),
            signature.c_str());
        return false;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // This creates the class entry when it is new, so it has to come after the checks above: a
    // refused registration must not make hasClass() answer true.
    auto& table = r.classes[classPath];
    auto key = methodKey(name, signature);
    // Registering the same name and signature again gives the method a new id. Ids looked up
    // earlier become unknown, and calls through them are refused until the caller looks the method
    // up again.
    if (auto old = table.find(key); old != table.end()) r.methods.erase(old->second);
    auto m = std::make_shared<Method>();
    m->id = r.nextId++;
    m->classPath = classPath;
    m->name = name;
    m->signatureText = signature;
    m->signature = *sig;
    m->voidMethod = std::move(v);
    m->booleanMethod = std::move(b);
    table[key] = m->id;
    r.methods[m->id] = std::move(m);
    return true;
}

}  // namespace

bool HostBridge::addStaticVoidMethod(const std::string& classPath, const std::string& name,
                                     const std::string& signature, VoidMethod method) {
    return addMethod(classPath, name, signature, 'V', std::move(method), nullptr);
}

bool HostBridge::addStaticBooleanMethod(const std::string& classPath, const std::string& name,
                                        const std::string& signature, BooleanMethod method) {
    return addMethod(classPath, name, signature, 'Z', nullptr, std::move(method));
}

void HostBridge::removeClass(const std::string& classPath) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.classes.find(classPath);
    if (it == r.classes.end()) return;
    // The ids are read out of the class's own table, so the methods go first and the table after
    // them.
    for (const auto& [key, id] : it->second) r.methods.erase(id);
    r.classes.erase(it);
}

bool HostBridge::hasClass(const std::string& classPath) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.classes.count(classPath) != 0;
}

void HostBridge::reset() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.classes.clear();
    r.methods.clear();
}

HostEnv* HostBridge::getEnv() {
    thread_local HostEnv env;
    return &env;
}

bool HostBridge::getStaticMethodInfo(HostMethodInfo& info, const char* classPath, const char* method,
                                     const char* signature) {
    if (!classPath || !method || !signature) return false;
    uint64_t id = 0;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto cls = r.classes.find(classPath);
        if (cls == r.classes.end()) return false;
        auto m = cls->second.find(methodKey(method, signature));
        if (m == cls->second.end()) return false;
        // Only the id leaves the locked block. Each failure has returned by now, before a class
        // reference is made, so the caller has nothing to delete.
        id = m->second;
    }
    info.env = getEnv();
    info.classID = info.env->newClassRef(classPath);
    info.methodID = HostMethodID{id};
    return true;
}

bool HostBridge::invoke(HostMethodID mid, const std::string& classPath, char returnType, const HostArgs& args,
                        bool& result) {
    result = false;
    std::shared_ptr<const Method> m;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.methods.find(mid.id);
        // Copying the pointer under the lock is what keeps the method valid once the lock is gone.
        if (it != r.methods.end()) m = it->second;
    }
    if (!m) {
        log("HostBridge: call of an unknown method id; nothing called");
        return false;
    }
    if (m->classPath != classPath) {
        log("HostBridge: %s.%s called through class %s; nothing called", m->classPath.c_str(), m->name.c_str(),
            classPath.c_str());
        return false;
    }
    // The result type is checked too, so a method registered with Z cannot be run through
    // callStaticVoidMethod.
    if (m->signature.result != returnType || !argumentsMatch(m->signature, args)) {
        log("HostBridge: %s.%s%s called with %zu argument(s) of other types or result; nothing called",
            m->classPath.c_str(), m->name.c_str(), m->signatureText.c_str(), args.size());
        return false;
    }
    // Outside the lock: a host method may register or look up methods itself.
    if (m->voidMethod) {
        m->voidMethod(args);
    } else {
        // addMethod() refuses an entry with neither callable, so when voidMethod is empty
        // booleanMethod is set.
        result = m->booleanMethod(args);
    }
    return true;
}

}  // namespace engine
