// The wishes the member helps: declared with the member's own wishes.
#pragma once

#include "Wishes/myWishLishVC.h"
