#!/usr/bin/env python3
"""large_show_file.py OUT UNIVERSES FIXTURES: writes a show of UNIVERSES sACN universes placed on
a grid of 200 a row and FIXTURES one-channel dimmers, 20 to each universe, whose file gives no
positions (all on one spot of the plan). The large-show program tests share it."""
import sys


def universe(f, u):
    f.write(f'    <Universe>\n      <Generic ID="{u}" Name="Stage {u}" Universe_Type="0" '
            f'Description="Universe"/>\n      <Plan_view>\n        <Position x="{u % 200 * 20}.00" '
            f'y="{u // 200 * 20}.00"/>\n      </Plan_view>\n    </Universe>\n')


def show(path, universes, fixtures):
    with open(path, "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<Tessra version="4.0">\n  <Universes>\n')
        for u in range(1, universes + 1):
            universe(f, u)
        f.write('  </Universes>\n  <Fixtures>\n')
        for i in range(fixtures):
            f.write(f'    <Fixture>\n      <Generic ID="{i + 1}" Name="Dimmer {i + 1}" '
                    'Manufacturer="Generic" Type="Dimmer 8 bit" Mode="" Description="Fixture"/>\n'
                    '      <Patch_Information>\n        <Patch>\n'
                    f'          <All Patch_Mode="0" Universe="{i // 20 + 1}" Universe_Type="0" '
                    f'Address="{i % 20 + 1}"/>\n        </Patch>\n      </Patch_Information>\n'
                    '    </Fixture>\n')
        f.write('  </Fixtures>\n</Tessra>\n')


if __name__ == "__main__":
    show(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]))
