#pragma once

// The whole public interface of cux.

#include "cux/class_ids.h"
#include "cux/exports.h"
#include "cux/factory.h"
#include "cux/formats.h"
#include "cux/guid.h"
#include "cux/parser.h"
#include "cux/path.h"
#include "cux/ref.h"
#include "cux/result.h"
#include "cux/stream.h"
#include "cux/text.h"
#include "cux/unknown.h"
#include "cux/variant.h"
