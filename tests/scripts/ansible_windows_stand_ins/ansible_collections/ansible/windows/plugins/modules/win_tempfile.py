#!/usr/bin/python
# Stand-in for ansible.windows.win_tempfile on a Wine prefix playing a Windows
# host: a new folder in C:\windows\temp.
import os
import tempfile

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.ansible.windows.plugins.module_utils.stand_in import linux_path, windows_path


def main():
    module = AnsibleModule(argument_spec=dict(state=dict(type="str", default="file", choices=["directory", "file"]),
                                              path=dict(type="str", default="%TEMP%", aliases=["dest"]),
                                              prefix=dict(type="str", default="ansible."),
                                              suffix=dict(type="str", default="")),
                           supports_check_mode=True)
    if module.params["state"] != "directory" or module.params["path"] != "%TEMP%":
        module.fail_json(msg="the stand-in makes folders in %TEMP% only")
    if module.check_mode:
        module.exit_json(changed=True)
    parent = linux_path("C:\\windows\\temp")
    os.makedirs(parent, exist_ok=True)
    made = tempfile.mkdtemp(prefix=module.params["prefix"], suffix=module.params["suffix"], dir=parent)
    module.exit_json(changed=True, path=windows_path(made), state="directory")


if __name__ == "__main__":
    main()
