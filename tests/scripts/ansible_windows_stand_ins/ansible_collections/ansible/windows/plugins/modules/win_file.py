#!/usr/bin/python
# Stand-in for ansible.windows.win_file on a Wine prefix playing a Windows
# host: state absent only, a file or a whole folder.
import os
import shutil

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.ansible.windows.plugins.module_utils.stand_in import linux_path


def main():
    module = AnsibleModule(argument_spec=dict(path=dict(type="str", required=True, aliases=["dest", "name"]),
                                              state=dict(type="str", choices=["absent", "directory", "file",
                                                                              "touch"])),
                           supports_check_mode=True)
    if module.params["state"] != "absent":
        module.fail_json(msg="the stand-in removes only")
    target = linux_path(module.params["path"])
    if not os.path.lexists(target):
        module.exit_json(changed=False)
    if not module.check_mode:
        if os.path.isdir(target) and not os.path.islink(target):
            shutil.rmtree(target)
        else:
            os.remove(target)
    module.exit_json(changed=True)


if __name__ == "__main__":
    main()
