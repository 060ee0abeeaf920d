// zorv-render --info: the song header's fields and the file's chunks, as text.
#pragma once
#include <string>

#include "tools/zorv_render/kit_session.h"

// The description of the file at path, whose song the session holds.
std::string DescribeSong(const std::string& path, const KitSession& session);
