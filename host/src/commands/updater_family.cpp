#include "bridge/bridge.hpp"
#include "commands/command_family.hpp"

namespace dojova::commands {
namespace {

class UpdaterFamily final : public CommandFamily {
 public:
  UpdaterFamily(std::shared_ptr<bridge::Bridge> bridge, const UpdaterSettings& settings)
      : bridge_(std::move(bridge)),
        endpoint_(settings.endpoint),
        public_key_(settings.public_key) {}
  std::string_view name() const override { return "updater"; }
  void install(shell::WindowShell& shell) override { bridge_->attach(shell); }

 private:
  std::shared_ptr<bridge::Bridge> bridge_;
  std::string endpoint_;
  std::string public_key_;
};

}  // namespace

std::unique_ptr<CommandFamily> make_updater_family(std::shared_ptr<bridge::Bridge> bridge,
                                                   const UpdaterSettings& settings) {
  return std::make_unique<UpdaterFamily>(std::move(bridge), settings);
}

}  // namespace dojova::commands
