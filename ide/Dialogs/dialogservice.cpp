/*
 * Gives the abstract dialog interface its out-of-line virtual destructor.
 */
#include "Dialogs/dialogservice.h"

DialogService::~DialogService() = default;
