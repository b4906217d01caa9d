#pragma once

#include <memory>
#include <vector>

#include "app/app_context.hpp"
#include "commands/command_family.hpp"
#include "shell/window_shell.hpp"
#include "util/result.hpp"

namespace dojova::app {

/// Collects the command families, then builds the running application from the context.
class ShellBuilder {
 public:
  explicit ShellBuilder(std::unique_ptr<shell::WindowShell> shell);

  ShellBuilder& plugin(std::unique_ptr<commands::CommandFamily> family);
  const std::vector<std::unique_ptr<commands::CommandFamily>>& families() const {
    return families_;
  }

  /// Serves the bundle, installs the families in their registration order and opens the main
  /// window. The builder keeps ownership of the shell; `run` drives it afterwards.
  Result<void> build(const AppContext& context);
  Result<int> run();

 private:
  std::unique_ptr<shell::WindowShell> shell_;
  std::vector<std::unique_ptr<commands::CommandFamily>> families_;
};

/// Where the web view profile lives for this user and application identifier.
shell::ProfileLocation profile_location(std::string_view identifier);

}  // namespace dojova::app
