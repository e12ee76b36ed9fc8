// Registers the controls, menus, image lists and actions for component streams, so stored
// forms that hold them load. Safe to call more than once.
#pragma once

void RegisterControlClasses();
