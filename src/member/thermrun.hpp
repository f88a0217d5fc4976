#pragma once
// thermrun MEMBER.toml [--write-only] [--quiet] [--no-pictures]: exit status 0 after a
// normal run, 1 when a fatal condition stopped it, 2 when called wrongly.

namespace ts::member {

int thermrunMain(int argc, char** argv);

}  // namespace ts::member
