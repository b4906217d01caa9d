// How dialog and path commands read their arguments: the boxes they ask for and the answers.
#include <gtest/gtest.h>

#include "commands/dialog_plan.hpp"
#include "commands/path_commands.hpp"

namespace {

using namespace dojova::commands;
namespace json = boost::json;

// A row goes through plan_message_dialog once, and the plan is compared on three points: the
// button labels, the answer tied to each button, and the answer for a box closed without a choice.
// The ask and confirm rows answer with booleans, the message rows with the label of the button.
TEST(DialogPlan, MessageBoxesAndTheirAnswers) {
  struct Case {
    const char* command;
    const char* args;
    std::vector<std::string> buttons;  // left to right
    // Paired with buttons by index: in the first row button 1, "Yes", stands for true and button
    // 0, "No", for false. Both lists must keep the same order and length.
    std::vector<json::value> answers;
    // In these rows this equals the first answer, so closing a box counts as pressing its leftmost
    // button: false for ask and confirm, "Cancel" for YesNoCancel.
    json::value when_closed;
  };
  // Custom labels come in the order accept, cancel but are laid out with cancel on the left, so
  // ["Garder","Jeter"] becomes buttons "Jeter", "Garder", and closing that box answers "Jeter".
  const Case cases[] = {
      {"ask", R"({"message":"Continuer ?"})", {"No", "Yes"}, {false, true}, false},
      {"ask",
       R"({"message":"m","title":"T","kind":"info","yesButtonLabel":"Oui","noButtonLabel":"Non"})",
       {"Non", "Oui"},
       {false, true},
       false},
      {"confirm",
       R"({"message":"m","okButtonLabel":"Valider"})",
       {"Cancel", "Valider"},
       {false, true},
       false},
      {"message", R"({"message":"m"})", {"Ok"}, {"Ok"}, "Ok"},
      {"message",
       R"({"message":"m","buttons":"YesNoCancel"})",
       {"Cancel", "No", "Yes"},
       {"Cancel", "No", "Yes"},
       "Cancel"},
      {"message",
       R"({"message":"m","buttons":{"OkCancelCustom":["Garder","Jeter"]}})",
       {"Jeter", "Garder"},
       {"Jeter", "Garder"},
       "Jeter"},
      {"message",
       R"({"message":"m","buttons":{"OkCustom":"Compris"}})",
       {"Compris"},
       {"Compris"},
       "Compris"},
  };
  for (const auto& c : cases) {
    const auto plan = plan_message_dialog(c.command, json::parse(c.args).as_object());
    // Stops the test before value() is read from a refused plan; the error is read only when the
    // assertion fails.
    ASSERT_TRUE(plan) << c.args << ": " << plan.error().message;
    EXPECT_EQ(plan.value().request.buttons, c.buttons) << c.args;
    EXPECT_EQ(plan.value().answers, c.answers) << c.args;
    EXPECT_EQ(plan.value().when_closed, c.when_closed) << c.args;
  }
  // With nothing but a message, the optional fields take their defaults: an empty title and the
  // kind "info".
  const auto bare = plan_message_dialog("ask", json::parse(R"({"message":"m"})").as_object());
  EXPECT_EQ(bare.value().request.title, "");
  EXPECT_EQ(bare.value().request.kind, "info");
}

TEST(DialogPlan, WrongArgumentsAreRefusedWithTheirName) {
  // The rows cover a missing message, values of the wrong type, an unknown kind, an unknown button
  // set, a custom pair with one label instead of two, and an unknown custom key.
  const std::pair<const char*, const char*> cases[] = {
      {"ask", R"({})"},
      {"ask", R"({"message":5})"},
      {"ask", R"({"message":"m","title":["x"]})"},
      {"ask", R"({"message":"m","kind":"scary"})"},
      {"confirm", R"({"message":"m","okButtonLabel":true})"},
      {"message", R"({"message":"m","buttons":"Maybe"})"},
      {"message", R"({"message":"m","buttons":{"OkCancelCustom":["only one"]}})"},
      {"message", R"({"message":"m","buttons":{"Other":"x"}})"},
  };
  for (const auto& [command, args] : cases) {
    // Only the refusal is checked; the arguments are printed to tell which row was accepted.
    EXPECT_FALSE(plan_message_dialog(command, json::parse(args).as_object())) << args;
  }
  // The file picker is held to the same strictness: options must be an object, and a filter with a
  // numeric name and no extensions is refused.
  EXPECT_FALSE(plan_file_dialog("open", json::parse(R"({"options":"x"})").as_object()));
  EXPECT_FALSE(
      plan_file_dialog("open", json::parse(R"({"options":{"filters":[{"name":1}]}})").as_object()));
}

TEST(DialogPlan, FilePickersAndTheirAnswers) {
  const auto open =
      plan_file_dialog("open", json::parse(R"({"options":{"title":"Exporter","multiple":true,
        "filters":[{"name":"CSV","extensions":["csv"]}]}})")
                                   .as_object());
  ASSERT_TRUE(open);
  EXPECT_FALSE(open.value().save);
  EXPECT_TRUE(open.value().multiple);
  // Must be an ASSERT, since the next line indexes the first filter.
  ASSERT_EQ(open.value().filters.size(), 1u);
  EXPECT_EQ(open.value().filters[0].extensions, std::vector<std::string>{"csv"});
  // No selection at all, as from a canceled picker, becomes a JSON null, while a selection under
  // multiple becomes an array.
  EXPECT_EQ(file_dialog_answer(open.value(), std::nullopt), json::value(nullptr));
  EXPECT_EQ(file_dialog_answer(open.value(), std::vector<std::string>{"/a", "/b"}),
            json::parse(R"(["/a","/b"])"));

  // Saving picks one file whatever the options say.
  const auto save = plan_file_dialog(
      "save",
      json::parse(R"({"options":{"multiple":true,"defaultPath":"/tmp/x.csv"}})").as_object());
  ASSERT_TRUE(save);
  EXPECT_TRUE(save.value().save);
  EXPECT_FALSE(save.value().multiple);
  // Without multiple the answer is a bare string, not an array of one.
  EXPECT_EQ(file_dialog_answer(save.value(), std::vector<std::string>{"/tmp/x.csv"}), "/tmp/x.csv");
}

TEST(PathCommands, ComputeWithoutTouchingTheDisk) {
  struct Case {
    const char* command;
    const char* args;
    // Because null marks a refusal, a row cannot expect a command to succeed with null.
    json::value expected;  // null: an error
  };
  // In the first row the parts join to /a/b/../c/d.txt, and ".." then removes b, giving
  // /a/c/d.txt. An absolute later part discards what came before it. A path without an extension
  // is an error, not an empty string, and so is a relative path that climbs out of its base
  // directory.
  const Case cases[] = {
      {"join", R"({"paths":["/a","b/","../c","d.txt"]})", "/a/c/d.txt"},
      {"join", R"({"paths":["a","/abs"]})", "/abs"},
      {"normalize", R"({"path":"/a/./b/../c/"})", "/a/c"},
      {"dirname", R"({"path":"/a/b/c.txt"})", "/a/b"},
      {"basename", R"({"path":"/a/b/c.txt"})", "c.txt"},
      {"basename", R"({"path":"/a/b/c.txt","ext":".txt"})", "c"},
      {"extname", R"({"path":"/a/b/c.tar.gz"})", "gz"},
      {"extname", R"({"path":"/a/b/c"})", nullptr},
      {"is_absolute", R"({"path":"/a"})", true},
      {"is_absolute", R"({"path":"a"})", false},
      {"resolve_directory", R"({"directory":"appData","path":"../../escape"})", nullptr},
      {"resolve_directory", R"({"directory":"nowhere"})", nullptr},
      {"join", R"({"paths":"a"})", nullptr},
      {"basename", R"({})", nullptr},
  };
  for (const auto& c : cases) {
    const auto r = run_path_command(c.command, json::parse(c.args).as_object());
    if (c.expected.is_null()) {
      EXPECT_FALSE(r) << c.command << " " << c.args;
    } else {
      ASSERT_TRUE(r) << c.command << " " << c.args << ": " << r.error().message;
      EXPECT_EQ(r.value(), c.expected) << c.command << " " << c.args;
    }
  }
  // The base directory depends on the machine and user, so only the end of the resolved path is
  // compared.
  const auto app = run_path_command(
      "resolve_directory", json::parse(R"({"directory":"appData","path":"x"})").as_object());
  ASSERT_TRUE(app);
  EXPECT_TRUE(std::string(app.value().as_string()).ends_with("/com.dojova.academy.desktop/x"));
}

}  // namespace
