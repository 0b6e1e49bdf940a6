/*
 * Holds the registered application object and the requested GL attributes in file-level variables,
 * so attributes can be set before an application exists.
 */
#include "engine/scene/Application.h"

namespace engine {
namespace {
Application* g_instance = nullptr;
GLContextAttrs g_contextAttrs;
}  // namespace

Application* Application::getInstance() { return g_instance; }

Application::Application() { g_instance = this; }

Application::~Application() {
    // A newer object may have registered since; its pointer must survive this one's destruction.
    if (g_instance == this) g_instance = nullptr;
}

void Application::setGLContextAttrs(const GLContextAttrs& attrs) { g_contextAttrs = attrs; }

GLContextAttrs Application::getGLContextAttrs() { return g_contextAttrs; }

}  // namespace engine
