#pragma once
// A declared call into an outside library, bound when it is first made, so that a library file
// written by the same run can be called. A library that cannot be loaded (a damaged file too) or
// that lacks the function leaves the call unbound for the rest of the run; it is not tried again.
#include <string>

namespace vornakel {

class SharedLibraryFunction {
public:
    SharedLibraryFunction(std::string libraryPath, std::string functionName);

    // The function's address, binding it at the first use; nullptr when it cannot be bound.
    void* address();

    template <typename Function>
    Function* as()
    {
        return reinterpret_cast<Function*>(address());
    }

    // Why binding failed (empty when bound or not yet tried).
    const std::string& error() const { return error_; }

private:
    std::string libraryPath_;
    std::string functionName_;
    bool tried_ = false;
    void* address_ = nullptr;
    std::string error_;
};

} // namespace vornakel
