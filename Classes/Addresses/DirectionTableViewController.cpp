#include "Addresses/DirectionTableViewController.h"
