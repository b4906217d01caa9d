#include <string>

#include "commands/command_family.hpp"

namespace dojova::commands {
namespace {

class UpdaterFamily final : public CommandFamily {
 public:
  UpdaterFamily(std::string_view endpoint, std::string_view public_key, std::string_view mode)
      : endpoint_(endpoint), public_key_(public_key), install_mode_(mode) {}
  std::string_view name() const override { return "updater"; }

 private:
  std::string endpoint_;
  std::string public_key_;
  std::string install_mode_;
};

class DialogFamily final : public CommandFamily {
 public:
  std::string_view name() const override { return "dialog"; }
};

class ProcessFamily final : public CommandFamily {
 public:
  std::string_view name() const override { return "process"; }
};

}  // namespace

std::unique_ptr<CommandFamily> make_updater_family(std::string_view endpoint,
                                                   std::string_view public_key,
                                                   std::string_view windows_install_mode) {
  return std::make_unique<UpdaterFamily>(endpoint, public_key, windows_install_mode);
}
std::unique_ptr<CommandFamily> make_dialog_family() {
  return std::make_unique<DialogFamily>();
}
std::unique_ptr<CommandFamily> make_process_family() {
  return std::make_unique<ProcessFamily>();
}

}  // namespace dojova::commands
