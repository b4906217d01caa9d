/*
 * Starts the program with its embedded interface bundle and returns the result.
 */
#include "app/run.hpp"

int main() {
  return dojova::app::run(dojova::assets::embedded_ui_bundle());
}
