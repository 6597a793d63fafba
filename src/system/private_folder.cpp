#include "system/private_folder.h"

#include <utility>

// What a private folder is to its owner; making, finding and removing one is each system's own.
namespace calm {

PrivateFolder::~PrivateFolder()
{
    remove();
}

PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept : path_(std::move(other.path_))
{
    other.path_.clear();
}

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept
{
    if (this != &other) {
        remove();
        path_ = std::move(other.path_);
        other.path_.clear();
    }
    return *this;
}

void PrivateFolder::remove()
{
    if (path_.empty())
        return;
    remove_private_folder(path_);
    path_.clear();
}

} // namespace calm
