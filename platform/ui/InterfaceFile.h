#pragma once
// Interface files are builder functions registered by name. Loading one builds its objects and connects
// them to the owner (its outlets and actions), as the toolkit's interface files do when a screen or the
// application loads them. Each subsystem registers the builders of its own files, usually at start-up
// through a static InterfaceFile::Registration.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

class Responder;

class InterfaceFile {
 public:
  // The objects at the top level of the file, besides the owner.
  using Objects = std::vector<std::shared_ptr<Responder>>;
  // Builds the file's objects for `owner` and connects them; returns the top-level objects. The owner
  // is null for a file the application itself loads (the main interface file): its builder makes the
  // application's delegate, the window and the root controller.
  using Builder = std::function<Objects(Responder* owner)>;

  // Registers (or replaces) the builder of `name`.
  static void registerBuilder(const std::string& name, Builder builder);
  static void unregisterBuilder(const std::string& name);
  static bool exists(const std::string& name);
  // Runs the builder of `name` for `owner`; nothing when no file of that name is registered.
  static std::optional<Objects> load(const std::string& name, Responder& owner);
  // Loads a file that the application owns.
  static std::optional<Objects> load(const std::string& name);
  // How many times `name` has been loaded (tests).
  static int loadCount(const std::string& name);

  // Registers a builder when constructed (a static object in the file that defines the builder).
  struct Registration {
    Registration(const std::string& name, Builder builder) { registerBuilder(name, std::move(builder)); }
  };

 private:
  static std::optional<Objects> run(const std::string& name, Responder* owner);
};

}  // namespace platform::ui
