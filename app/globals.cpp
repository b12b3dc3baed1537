#include "app/globals.h"

ArgList* argListSlot = nullptr;
BiosInfo* biosInfoSlot = nullptr;
SmiVariables* smiVariablesSlot = nullptr;

void releaseGlobals() {
  delete argListSlot;
  argListSlot = nullptr;
  delete smiVariablesSlot;
  smiVariablesSlot = nullptr;
  delete biosInfoSlot;
  biosInfoSlot = nullptr;
  delete hwAccessSlot;
  hwAccessSlot = nullptr;
}
