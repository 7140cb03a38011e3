# -*- coding: utf-8 -*-
# Copyright: (c) 2026, ZIRAR maintenance suite developers
# GNU General Public License v3.0+ (see COPYING or https://www.gnu.org/licenses/gpl-3.0.txt)
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The documentation of the slots option of the zirar.switch modules that read slots (backup,
# switch_info; its option table: SLOTS_OPTION of module_utils/zvctl.py).
from __future__ import absolute_import, division, print_function

__metaclass__ = type


class ModuleDocFragment(object):
    DOCUMENTATION = r"""
options:
  slots:
    description: The library slots to read.
    type: list
    elements: str
    choices: [A, B, C, D]
    default: [A, B, C, D]
"""
