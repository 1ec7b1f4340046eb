#include "ui/OpenWindow.h"

#include "ui/BaseWindow.h"
#include "ui/WindowManager.h"
#include "ui/WindowTypeRegistry.h"

namespace banneret {

BaseWindow* OpenWindow(WindowManager& manager, const std::string& type, const WindowArgument& argument) {
    Ref<BaseWindow> window(manager.FindWindow(type, argument));
    if (window && !manager.IsOpen(window.Get()))
        window = nullptr; // on its way out
    if (!window) {
        // An open window that holds a part of the type serves in its place.
        BaseWindow* part = nullptr;
        if (Ref<BaseWindow> holder{manager.FindPartHolder(type, &part)}) {
            if (!argument.Empty())
                part->Command(argument);
            manager.Activate(holder.Get());
            return part;
        }
        window = CreateWindowByType(type);
        if (!window || !window->InitByType(manager))
            return nullptr;
    }
    if (!argument.Empty())
        window->Command(argument);
    manager.Activate(window.Get());
    return window.Get();
}

} // namespace banneret
