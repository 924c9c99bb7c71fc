/*
 * Collects components and a fresh invoke key, made in the constructor, which throws if the random
 * source fails. A run then moves them into an Application that lives only for that call.
 */
#include "framework/builder.hpp"

#include "framework/application.hpp"
#include "framework/bridge/invoke_key.hpp"

namespace qiv::framework {

Builder::Builder(platform::Platform& platform)
    : platform_(platform), invoke_key_(make_invoke_key(platform)) {}

Builder& Builder::add_component(std::unique_ptr<Component> component) {
  components_.push_back(std::move(component));
  return *this;
}

// Rvalue-qualified because it moves the components and the key out; the builder is spent
// afterwards.
platform::Result<int> Builder::run(context::ApplicationContext context) && {
  Application application(platform_, std::move(context), std::move(components_), std::move(invoke_key_));
  return application.run();
}

}  // namespace qiv::framework
