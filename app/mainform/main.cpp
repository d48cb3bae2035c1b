// Entry point of orlune.
#include "mainform/application.h"

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  return RunOrlune(app);
}
