/*
 * Hands out numbered local references to strings and class paths, and turns a call made with them
 * into plain values for HostBridge::invoke(). Both kinds share one table and one counter, so an id
 * is used once per environment and a deleted reference stays stale. The table has no lock;
 * HostBridge::getEnv() gives each thread its own environment.
 */
#include "engine/services/HostEnv.h"

#include "engine/services/HostBridge.h"
#include "engine/base/Log.h"

namespace engine {

HostStringRef HostEnv::newStringUTF(const char* utf8) {
    if (!utf8) return {};
    uint64_t id = nextId_++;
    refs_[id] = LocalRef{false, utf8};
    return HostStringRef{id};
}

std::string HostEnv::getStringUTFChars(HostStringRef s) const {
    auto it = refs_.find(s.id);
    // The kind is checked as well as the id, because class references live in the same table.
    if (it == refs_.end() || it->second.isClass) return {};
    return it->second.text;
}

HostClassRef HostEnv::newClassRef(const std::string& classPath) {
    uint64_t id = nextId_++;
    refs_[id] = LocalRef{true, classPath};
    return HostClassRef{id};
}

std::string HostEnv::classPathOf(HostClassRef ref) const {
    auto it = refs_.find(ref.id);
    if (it == refs_.end() || !it->second.isClass) return {};
    return it->second.text;
}

void HostEnv::deleteLocalRef(HostClassRef ref) {
    auto it = refs_.find(ref.id);
    if (it == refs_.end() || !it->second.isClass) {
        log("HostEnv: deleteLocalRef of a class reference that is not live (%llu)",
            static_cast<unsigned long long>(ref.id));
        return;
    }
    refs_.erase(it);
}

void HostEnv::deleteLocalRef(HostStringRef ref) {
    auto it = refs_.find(ref.id);
    if (it == refs_.end() || it->second.isClass) {
        log("HostEnv: deleteLocalRef of a string reference that is not live (%llu)",
            static_cast<unsigned long long>(ref.id));
        return;
    }
    refs_.erase(it);
}

bool HostEnv::invoke(HostClassRef cls, HostMethodID mid, char returnType, const std::vector<Arg>& args) {
    std::string classPath = classPathOf(cls);
    // An empty path means the reference is stale or names a string; registration refuses empty
    // class paths.
    if (classPath.empty()) {
        log("HostEnv: call with a class reference that is not live; nothing called");
        return false;
    }
    std::vector<HostArgs::Value> values;
    values.reserve(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        const Arg& a = args[i];
        switch (a.kind) {
            case Arg::Kind::String: {
                auto it = refs_.find(a.stringId);
                if (it == refs_.end() || it->second.isClass) {
                    log("HostEnv: argument %zu is not a live string reference; nothing called", i + 1);
                    return false;
                }
                // The text is copied, so the host method's argument does not depend on the
                // reference staying alive.
                values.emplace_back(it->second.text);
                break;
            }
            case Arg::Kind::Int: values.emplace_back(a.intValue); break;
            case Arg::Kind::Bool: values.emplace_back(a.boolValue); break;
        }
    }
    bool result = false;
    // HostBridge::invoke() sets result to false before its checks, so a refused call looks the
    // same as a host method that returned false.
    HostBridge::invoke(mid, classPath, returnType, HostArgs(std::move(values)), result);
    return result;
}

}  // namespace engine
