#include <iostream>

int main() {
  std::cout << "ravkit-cli\n";
  return 0;
}
