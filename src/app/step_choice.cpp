#include "app/step_choice.h"

StepChoice& CurrentStepChoice() {
  static StepChoice choice;
  return choice;
}
