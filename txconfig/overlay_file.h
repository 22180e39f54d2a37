// Reading and rewriting the configuration block at the end of TX.OVL.
#pragma once

#include <string>

#include "txconfig/config_block.h"

inline constexpr const char* overlay_file_name = "TX.OVL";

// Reads the last 55 bytes of the open file into `block`; 1 on success,
// 0 when the file is shorter or cannot be read.
int read_config_block(int fd, TxConfigBlock& block);

// Writes `block` over the last 55 bytes of the existing file `path`
// (opened write-only, never created or truncated); 1 on success.
int write_config_block(const std::string& path, const TxConfigBlock& block);
