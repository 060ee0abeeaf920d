#include "form/application_form.h"

void RunApplicationForm() {}
